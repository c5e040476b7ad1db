/*
 * Finds a window's drawing state by a checked downcast of its stored data, so data of another type
 * gives null.
 */
#include "curves/saver_state.h"

SaverState* SaverStateOf(HWND hwnd) {
    return dynamic_cast<SaverState*>(GetWindowData(hwnd));
}
