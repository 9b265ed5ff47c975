// What view and edit share: the live view's options on the command line, and the settings the
// program would open the scene with (View.cpp).
#pragma once

#include "commands/Options.h"
#include "windows/LiveView.h"

// The options view and edit share (--size, --feet, --angles, --keyspeed, --mouse) and FILE,
// over the settings given; the caller takes its own flags first and checks the end.
TLiveViewRequest TakeLiveViewRequest(Arguments& arguments, const TFixedSceneSettings& settings);

// What the program would open the scene with: Setup.ini over the settings' initial values.
TFixedSceneSettings SettingsOfTheProgram();
