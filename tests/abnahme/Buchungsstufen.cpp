#include "AbnahmeUmgebung.h"
void Abnahme::buchungen() {}
void Abnahme::monatssperre() {}
