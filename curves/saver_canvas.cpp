// The saver canvas's black fill.
#include "curves/saver_canvas.h"

void BlackFill(const SaverCanvasRecord& SaverCanvas) {
    PatBlt(SaverCanvas.dc, 0, 0, SaverCanvas.screenWidth, SaverCanvas.screenHeight, BLACKNESS);
}
