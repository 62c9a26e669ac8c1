#include "console/windows.hpp"

bool door_windows_open() {
    main_window = win_open(0, 0, 22, 79, kNoFrame, kMainAttr, kMainAttr);
    if (main_window == 0)
        return false;
    status_window = win_open(23, 0, 24, 79, kNoFrame, kStatusAttr, kStatusAttr);
    if (status_window == 0)
        return false;
    win_activate(main_window);
    return true;
}
