// Corvexa: dialogs, data backup and web update. Its classes are created by
// name through the program's object factory (the TALDRIN_OBJEKTFABRIK of
// each class's source).
extern "C" const char* CorvexaVersion() { return "13.0"; }
