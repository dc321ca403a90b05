// How a protocol hands a received frame to the handler of its message type: a
// table of rows, each naming a handler, from which the message class and its
// type number follow.
//
//   static constexpr Port::CHandlerRow<CCtrlBase> kRows[] = {
//       Port::Row<&CCtrlBase::OnQryVersion>(), ...};
//   Port::DispatchByType(this, buffer, header.type, kRows);
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/msg_buffer.h"

namespace Haln::Port {

template <class Protocol>
struct CHandlerRow {
  uint32_t type;
  void (*handle)(Protocol* protocol, CMsgBuffer& buffer);
};

template <class Handler>
struct CHandlerTraits;

template <class P, class M>
struct CHandlerTraits<void (P::*)(const M&)> {
  using Protocol = P;
  using Message = M;
};

// The message is built before decoding with its presets in place: they are
// the constructor's arguments after the protocol, and fields without one keep
// their defaults. A frame too short for the message's fields is dropped unseen.
template <auto kHandler, auto... kPresets>
void Handle(typename CHandlerTraits<decltype(kHandler)>::Protocol* protocol, CMsgBuffer& buffer) {
  typename CHandlerTraits<decltype(kHandler)>::Message message(protocol, kPresets...);
  message.Decode(buffer);
  if (!buffer.Overrun()) (protocol->*kHandler)(message);
}

template <auto kHandler, auto... kPresets>
constexpr auto Row() {
  using Traits = CHandlerTraits<decltype(kHandler)>;
  return CHandlerRow<typename Traits::Protocol>{Traits::Message::kType,
                                                &Handle<kHandler, kPresets...>};
}

// A type without a row is dropped silently.
template <class Protocol, size_t N>
void DispatchByType(Protocol* protocol, CMsgBuffer& buffer, uint32_t type,
                    const CHandlerRow<Protocol> (&rows)[N]) {
  for (const CHandlerRow<Protocol>& row : rows) {
    if (row.type == type) return row.handle(protocol, buffer);
  }
}

}  // namespace Haln::Port
