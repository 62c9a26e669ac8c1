// A layer beside the others, linked by none of them.
int side_secret() {
    return 11;
}
