// The writing side keeps its totals once per process; a fuzzer that builds a
// file for every input starts each build from a clean slate.
#ifndef FUZZ_FUZZ_RESET_H_
#define FUZZ_FUZZ_RESET_H_

#include "caldata/caldata.h"

inline void ResetWritingSide() {
  MSGS::TotalMsgSize = 0;
  CAL_TXT::NumTxts = 0;
  CAL_TXT::TotalTxtSize = 0;
  BANNER_TXT::NumTxts = 0;
  BANNER_TXT::TotalTxtSize = 0;
}

#endif  // FUZZ_FUZZ_RESET_H_
