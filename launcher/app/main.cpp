// orvynlauncher: the launcher, installed as orvynlauncher.exe and orvynlauncher64.exe.
#include "launcher/app/launcher_program.h"

int main(int argc, char** argv) {
  return orvyn::launcher::RunLauncherProgram(argc, argv, "orvynlauncher");
}
