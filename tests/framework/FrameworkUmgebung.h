#pragma once

// The framework tests share one application object and program folder.
#include "Programmordner.h"
