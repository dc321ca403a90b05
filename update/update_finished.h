// The completion of a verified update, told to the application object, which
// passes it on to whatever shows the result.
#pragma once

class IUpdateFinished {
 public:
  virtual void UpdateFinished() = 0;

 protected:
  ~IUpdateFinished() = default;
};

// Calls UpdateFinished on the application object, when it offers it.
void UpdateFinished();
