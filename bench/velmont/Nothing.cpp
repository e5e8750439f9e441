// A program that does nothing: the baseline of a bare Wine process start.
int main() { return 0; }
