// The image-transfer driver: erases the drum's flash and streams an OS image
// into it, section by section, one acknowledged request at a time, and shows
// how far it has come in the window and, when the drum has one, on the
// drum's own display.
#pragma once

#include <cstdint>
#include <memory>

#include "image/image_header.h"
#include "image/section_table.h"
#include "protocol/it/it_base.h"
#include "protocol/timeout_handler.h"
#include "protocol/ui/ui_finish.h"
#include "protocol/ui/ui_protocol.h"
#include "update/it_finish.h"
#include "update/port.h"
#include "update/progress.h"
#include "update/progress_meter.h"
#include "update/update_facts.h"

class CITProtocol : public Haln::Protocol::IT::CITBase,
                    public Efra::Protocol::UI::IUIFinish,
                    public Efra::Port::CTimeoutHandler {
 public:
  // The numbers are what "State seems broken" messages show. The driver
  // only ever rests where it waits for an answer (the display's texts and
  // values go out unanswered).
  enum State : int32_t {
    kCreated = 0,
    kFailed = 2,  // final: nothing more is sent
    kAwaitInfo = 9,
    kAwaitErase = 10,
    kAwaitDisplay = 11,
    kAwaitXfrBegin = 12,
    kAwaitXfrData = 14,
    kAwaitXfrEnd = 15,  // also where a finished transfer rests
  };

  static constexpr uint32_t kMaxBlockSize = 65536;

  // Nothing passed is owned. Every message is encoded into the send storage.
  // display: open the drum's display and show the progress there too. The
  // driver does not register itself: its creator registers it on the port.
  // report: where the driver's facts go (the engine's); null for its own.
  CITProtocol(CPort* port, IITFinish* owner, IProgress* progress, uint8_t* sendStorage,
              uint32_t sendSize, bool display, Drovik::CUpdateReport* report = nullptr);
  ~CITProtocol() override;

  // Transfers the image the header describes; the image must outlive the
  // driver. Meant to be called once per driver. Always true.
  bool StartTransfer(const CImageHeader& image);

  // Ends the transfer for good, also from inside one of the driver's own
  // calls: nothing more is sent, no reply or time-out reaches the driver or
  // its display client, and the owner hears nothing more. The owner deletes
  // the driver later, once none of its calls is running.
  void StopTransfer();
  bool IsStopped() const { return stopped_; }

  int32_t GetState() const { return state_; }
  // "AwaitErase", ...: the state's name without its k.
  static const char* StateName(int32_t state);
  // The most data bytes one data request carries.
  uint32_t GetBlockSize() const { return blockSize_; }
  // Null before StartTransfer.
  const SectionTable* GetSections() const { return sections_.get(); }
  // The drum's display has an item that shows text.
  bool HasDisplayText() const { return displayText_; }

  void OnError(uint32_t code) override;

  void OnReqUpdRefChecksum(const Haln::Protocol::IT::CReqUpdRefChecksum&) override {}
  void OnReqChecksum(const Haln::Protocol::IT::CReqChecksum&) override {}
  void OnReqMemWrite(const Haln::Protocol::IT::CReqMemWrite&) override {}
  void OnReqMemDump(const Haln::Protocol::IT::CReqMemDump&) override {}
  void OnReqReset(const Haln::Protocol::IT::CReqReset&) override {}
  void OnReqErase(const Haln::Protocol::IT::CReqErase&) override {}
  void OnReqXfrEnd(const Haln::Protocol::IT::CReqXfrEnd&) override {}
  void OnReqXfrData(const Haln::Protocol::IT::CReqXfrData&) override {}
  void OnReqXfrBegin(const Haln::Protocol::IT::CReqXfrBegin&) override {}
  void OnQryInfo(const Haln::Protocol::IT::CQryInfo&) override {}
  void OnAckUpdRefChecksum(const Haln::Protocol::IT::CAckUpdRefChecksum&) override {}
  void OnRpyChecksum(const Haln::Protocol::IT::CRpyChecksum&) override {}
  void OnAckMemWrite(const Haln::Protocol::IT::CAckMemWrite&) override {}
  void OnAckMemDump(const Haln::Protocol::IT::CAckMemDump&) override {}
  void OnAckReset(const Haln::Protocol::IT::CAckReset& message) override;
  void OnAckErase(const Haln::Protocol::IT::CAckErase& message) override;
  void OnAckXfrEnd(const Haln::Protocol::IT::CAckXfrEnd& message) override;
  void OnAckXfrData(const Haln::Protocol::IT::CAckXfrData& message) override;
  void OnAckXfrBegin(const Haln::Protocol::IT::CAckXfrBegin& message) override;
  void OnRpyInfo(const Haln::Protocol::IT::CRpyInfo& message) override;

  void AfterUIBegin(bool error) override;
  void AfterUIEnd(bool error) override;
  void OnInfoRecevied(bool error, uint32_t count,
                      const Haln::Protocol::UI::DisplayItem* items) override;
  void OnUIFailed() override;

  void OnTimeout() override;

 private:
  // Sends a request and waits for its answer under the transfer time-out.
  void Request(Haln::Port::CMsgBase& message);
  // Every state change goes through here, so that a trace sees it.
  void SetState(int32_t state);
  // True for the reply awaited in this state, whose arrival ends the wait;
  // any other fails the transfer, naming the reply's type in the text.
  bool Awaited(int32_t awaiting, uint32_t reply);
  // Tells the owner the transfer has ended, once: done or failed.
  void Report(bool done);
  void Fail(Drovik::UpdateFailure failure, const wxString& text);

  void QueryMemory();
  void StartErasing();
  void NextEraseRequest();
  void SendErase(uint32_t block);
  void NextStep();
  void Announce();
  void BlockAcknowledged();
  void NextDataBlock();
  void Finish();
  void ShowText(const char* text);
  void ShowProgress(uint32_t percent);
  // The image's bytes acknowledged, over every section so far.
  uint64_t BytesDone();

  SectionInfo& Current() { return sections_->Current(); }

  uint32_t eraseCount_ = 0;  // erase requests of the current section
  uint32_t erased_ = 0;      // of them acknowledged
  IProgress* progress_;
  IITFinish* owner_;
  CPort* port_;
  int32_t state_ = kCreated;
  std::unique_ptr<Efra::Protocol::UI::CUIProtocol> displayClient_;
  std::unique_ptr<uint8_t[]> blockStorage_;
  uint32_t blockSize_;
  bool display_;
  bool displayText_ = false;
  Haln::Protocol::IT::CMemoryEntry memory_;  // only its eraseBlockSize is used
  std::unique_ptr<SectionTable> sections_;
  std::unique_ptr<CProgressMeter> meter_;
  bool reported_ = false;  // the owner has heard how the transfer ended
  bool stopped_ = false;   // by the owner: inert from then on
  Drovik::CUpdateReport ownReport_;
  Drovik::CUpdateReport* report_;
};
