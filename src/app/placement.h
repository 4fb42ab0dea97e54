// Where Load puts the window: centred on a screen wider than 12000 twips, else top-left.
#pragma once

namespace telvaro {

struct WindowPlacement {
    float left, top, width, height; // twips, the outer rectangle
};

// screen and window sizes in twips, as 32-bit floats; the window's size as created.
WindowPlacement PlaceWindow(float screenWidth, float screenHeight, float windowWidth,
                            float windowHeight);

} // namespace telvaro
