// Vendrake: replaces the program file after a web update and restarts the
// program. The update steps come with the web update itself.
int main() { return 0; }
