// Where Load puts the window: centred on a screen wider than 12000 twips, else top-left,
// and how large it makes it.
#pragma once

namespace telvaro {

struct WindowPlacement {
    float left, top, width, height; // twips, the outer rectangle
};

// screen and window sizes in twips, as 32-bit floats; the window's size as created.
// The size is always 12000 x 8520.
WindowPlacement PlaceWindow(float screenWidth, float screenHeight, float windowWidth,
                            float windowHeight);

struct OuterSize {
    float width, height; // twips
};

// The outer size Load gives a window whose client area holds clientWidth x clientHeight
// inside a frame of frameWidth x frameHeight on a screen of screenWidth x screenHeight (all
// in twips): 12000 x 8520, or per axis more where the frame would otherwise cut into that
// client area. A window that would cover the whole screen is made to fit on it instead,
// one pixel lower than the screen: window managers take a window as large as the screen
// as asking to be maximised.
OuterSize PlacedOuterSize(float clientWidth, float clientHeight, float frameWidth,
                          float frameHeight, float screenWidth, float screenHeight);

} // namespace telvaro
