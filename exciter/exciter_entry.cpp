// The plug-in's exported entry arrives with the plug-in interface layer; until
// then the library only carries its version so that a host can identify it.
extern "C" __attribute__((visibility("default"))) const char* exciter_version() { return "0.1.0"; }
