// The light entry points live with the page (effectui/rack/audio_fx_page.cpp).
#include "effects/framework/rack_page.h"
