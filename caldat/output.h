// caldat's standard output: every command writes through here, and the first
// failure is kept with its reason until the end.
#ifndef CALDAT_OUTPUT_H_
#define CALDAT_OUTPUT_H_

#include <string_view>

// Writes `text` to standard output.
void Out(std::string_view text);
// Records a failed write of another writer to standard output (errno `e`).
void NoteOutputError(int e);
// Flushes and closes standard output. Returns `status`, or EXIT_FAILED after
// one line with the reason when anything written could not be delivered.
int FinishOutput(int status);

#endif  // CALDAT_OUTPUT_H_
