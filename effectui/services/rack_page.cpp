// The light entry points live with the page (effectui/rack/audio_fx_page.cpp).
#include "effectui/services/rack_page.h"
