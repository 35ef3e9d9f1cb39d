#include "app/devices.h"

SpanDisplay* display = nullptr;
InputDevice* input = nullptr;
const char* displayFailure = "";
