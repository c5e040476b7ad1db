// The saver canvas and its black fill.
#include "curves/saver_canvas.h"

SaverCanvasRecord SaverCanvas;

void BlackFill() {
    PatBlt(SaverCanvas.dc, 0, 0, SaverCanvas.screenWidth, SaverCanvas.screenHeight, BLACKNESS);
}
