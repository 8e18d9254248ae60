// Placeholder until the meter control lands.
#include "ui/meter.h"

void RegisterMeterClass(HINSTANCE) {}
