// Ulmarit: user administration. Its class is created by name through the
// program's object factory.
extern "C" const char* UlmaritVersion() { return "13.0"; }
