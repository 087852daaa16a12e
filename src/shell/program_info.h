#pragma once
// What the program knows about itself: its version record and its executable's name, under
// which the rights are stored and which titles the login's error box.

#include <QString>

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
ProgramVersion CurrentProgramVersion();

// The executable's file name without folder and extension ("shuheng").
QString ExecutableName();

// The per-user folder for the working files the program writes (copies of stored files it
// opens, exported pages), made when missing. Empty when it cannot be made.
QString UserDataFolder();
