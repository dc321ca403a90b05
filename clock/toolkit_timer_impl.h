// What runs a wxTimer, as the toolkit's library defines it. Debian installs
// only the toolkit's public headers, so the class is declared here exactly as
// wxWidgets 3.2 has it: its layout is the library's, fixed for the 3.2
// series, and the clock tests read it back through wxTimer's own accessors.
#pragma once

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/timer.h>

#if !wxCHECK_VERSION(3, 2, 0) || wxCHECK_VERSION(3, 3, 0)
#error "wxTimerImpl is declared here as wxWidgets 3.2 defines it"
#endif

class WXDLLIMPEXP_BASE wxTimerImpl {
 public:
  wxTimerImpl(wxTimer* owner);
  void SetOwner(wxEvtHandler* owner, int timerid);
  virtual ~wxTimerImpl() {}

  // Stops a running timer through Stop() and takes the new period.
  virtual bool Start(int milliseconds = -1, bool oneShot = false);
  // Called only on a running timer.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  virtual void Notify() { m_timer->Notify(); }
  void SendEvent();

  wxEvtHandler* GetOwner() const { return m_owner; }
  int GetId() const { return m_idTimer; }
  int GetInterval() const { return m_milli; }
  bool IsOneShot() const { return m_oneShot; }

 protected:
  wxTimer* m_timer;
  wxEvtHandler* m_owner;
  int m_idTimer;
  int m_milli;
  bool m_oneShot;

  wxDECLARE_NO_COPY_CLASS(wxTimerImpl);
};
