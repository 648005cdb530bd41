// Builds the header the test binaries share; it runs nothing.
int main() { return 0; }
