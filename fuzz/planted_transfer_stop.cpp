// A planted fault, linked only into the hostile-drum fuzzer's second program
// in place of the driver's own stop: the stopped driver stays registered and
// its time-out armed, so it hears on and writes on. The fuzzer must report it.
#include "update/it_protocol.h"

void CITProtocol::StopTransfer() {
  reported_ = true;
}
