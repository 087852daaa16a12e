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

// The executable's file name without folder and extension ("shuheng"): the real file's, so that
// a link to the program, or a copy packaged as "shuheng.bin", is still "shuheng".
QString ExecutableName();

// Names the application after ExecutableName(), so that the per-user working folder follows the
// one name the menu rights are looked up under. Left alone, Qt names it after the name the
// program was started by, a link's or a copy's whole file name. The program calls it first.
void AdoptExecutableName();

// The per-user folder for the working files the program writes (copies of stored files it
// opens, exported pages), made when missing. Empty when it cannot be made.
QString UserDataFolder();
