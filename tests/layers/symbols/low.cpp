// A layer below the others: what they may use.
int low_value() {
    return 7;
}
