#pragma once

#include "common/Testanwendung.h"
