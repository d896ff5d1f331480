#pragma once

// The place and size, in pixels, that a control's geometry part (ControlGeometry) and a form
// (TForm) both give, by the names the form definitions set: Left and Top in the parent, Width and
// Height of the whole (a form's counts its window's frame). Declared here once for both.
#define KSV_PLACE_AND_SIZE                                                                         \
    int Left() const;                                                                              \
    void SetLeft(int left);                                                                        \
    int Top() const;                                                                               \
    void SetTop(int top);                                                                          \
    int Width() const;                                                                             \
    void SetWidth(int width);                                                                      \
    int Height() const;                                                                            \
    void SetHeight(int height);
