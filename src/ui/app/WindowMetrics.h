#pragma once

namespace talvero::window {

// The window's design sizes, kept in the settings in the units of its first design.
constexpr int kTwipsPerPixel = 15;
constexpr int kDesignWidth = 12840 / kTwipsPerPixel;
constexpr int kDesignHeight = 8265 / kTwipsPerPixel;

}  // namespace talvero::window
