// Program entry: placeholder until the batch command line lands.
int main() { return 0; }
