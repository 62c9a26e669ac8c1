// An open layer that links low only, reaching past its links by hand-written
// declarations: a function of a layer it does not link, and one of an outside
// library that is not its own.
int low_value();
int side_secret();
extern "C" int initscr();

int reach_all() {
    return low_value() + side_secret() + initscr();
}
