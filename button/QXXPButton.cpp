#include "button/QXXPButton.h"
