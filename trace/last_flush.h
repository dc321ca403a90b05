// The traces' buffers written out however the program ends without their
// writers' destructors: at exit(), on a fatal signal (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL), and on SIGTERM, SIGINT or SIGHUP when the program
// leaves them to their default of ending it. The program's own handling of a
// signal is kept: a stop signal it handles, blocks or ignores is left to it,
// and a fatal signal goes on to the handler it had, or to its default, once
// the buffers are written.
#pragma once

namespace Drovik {

class CTraceBuffer;

namespace LastFlush {

// From now until Forget, buffer is written out on the ways above. The first
// call sets the handlers.
void Watch(CTraceBuffer& buffer);
// Returns once no handler can be using the buffer any more.
void Forget(CTraceBuffer& buffer);

}  // namespace LastFlush
}  // namespace Drovik
