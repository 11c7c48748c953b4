/* A stand-in installer: writes how it was started into the file named by CORVALA_TEST_INSTALLER_RECORD.
   Line 1 says whether it leads a session of its own, then one line per argument after the program. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* record = getenv("CORVALA_TEST_INSTALLER_RECORD");
  if (record == NULL) return 2;
  char partial[4096];
  snprintf(partial, sizeof partial, "%s.partial", record);
  FILE* out = fopen(partial, "w");
  if (out == NULL) return 3;
  fprintf(out, "%s\n", getsid(0) == getpid() ? "own-session" : "parent-session");
  for (int i = 1; i < argc; ++i) fprintf(out, "%s\n", argv[i]);
  if (fclose(out) != 0) return 4;
  return rename(partial, record) == 0 ? 0 : 5;
}
