// The end of an update, verified or failed, told to the application object,
// which passes it on to whatever shows the result.
#pragma once

class IUpdateFinished {
 public:
  virtual void UpdateFinished() = 0;
  // The engine has failed: whatever it said last is the reason.
  virtual void UpdateFailed() = 0;

 protected:
  ~IUpdateFinished() = default;
};

// Calls UpdateFinished on the application object, when it offers it.
void UpdateFinished();
// Calls UpdateFailed on the application object, when it offers it.
void UpdateFailed();
