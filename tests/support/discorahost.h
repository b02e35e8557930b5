/*
 * Hosts the lookup control inside the test process. init sets the dialogs factory only around
 * Discora::create and clears it afterwards, initialises the new control through
 * IPersistPropertyBag::InitNew, and connects a dispatch sink that appends two-argument
 * ProtocolError events to `errors`. get, put and call forward a DispId to the dispatch helpers;
 * text, number, trackName and lookup unwrap the result into a plain value. ScriptedDialogs answer
 * from a DialogScript shared with the test, recording what they were shown, so the test can still
 * read it after the control has made its dialogs.
 */
#pragma once

// A host of the lookup control for tests: the control made in-process,
// initialised as a form places it, its ProtocolError events recorded, and
// scripted dialogs that answer as a user would.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "discora/dialogs.h"
#include "discora/discora.h"
#include "discora/discoratypes.h"
#include "platform/com/dispatchcall.h"
#include "platform/com/sinks.h"

namespace testing_support {

// The two arguments of one ProtocolError event, in the order the sink receives them.
struct ProtocolErrorEvent {
  qint32 number = 0;
  QString message;
};

// What the dialogs answer and what they were shown.
struct DialogScript {
  int serverChoice = 1;  // frmServerSites: chosen row
  int matchChoice = 0;   // frmFuzzyMatch: chosen match, 0 = "no match"
  QString submitResult;  // frmSubmitInfo: "category*entry", "" = cancelled

  // The fields from here down are written by the dialogs. Each chooseServer call appends one
  // entry, so the size of the list counts the calls.
  QList<QStringList> serverRows;
  QList<QStringList> matchTitles;
  // One entry per chooseMatch call, in step with matchTitles.
  QList<bool> submitEnabled;
  int submitCalls = 0;
  bool hadPreset = false;
  varelune::discora::SubmitPreset preset;
  QString submitToc;
  QString submitDiscId;
  QString submitApp;
  // Stays -1 until submitData has run.
  qint16 submitRevision = -1;
};

// Always answers with the script's preset choices, whatever it was shown.
class ScriptedDialogs final : public varelune::discora::DiscoraDialogs {
 public:
  explicit ScriptedDialogs(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}
  int chooseServer(const QStringList &rows) override {
    script_->serverRows.append(rows);
    return script_->serverChoice;
  }
  int chooseMatch(const QStringList &titles, bool submitEnabled) override {
    script_->matchTitles.append(titles);
    script_->submitEnabled.append(submitEnabled);
    return script_->matchChoice;
  }
  QString submitData(const varelune::discora::SubmitPreset *preset, const QString &toc,
                     const QString &discId, const QString &app, qint16 revision) override {
    ++script_->submitCalls;
    // The preset is copied only when one is passed; otherwise `preset` keeps whatever an earlier
    // call stored.
    script_->hadPreset = preset != nullptr;
    if (preset) script_->preset = *preset;
    script_->submitToc = toc;
    script_->submitDiscId = discId;
    script_->submitApp = app;
    script_->submitRevision = revision;
    return script_->submitResult;
  }

 private:
  std::shared_ptr<DialogScript> script_;
};

class DiscoraHost {
 public:
  // With a script, the control's dialogs follow it; without, the control
  // has the dialogs that cannot be shown.
  explicit DiscoraHost(std::shared_ptr<DialogScript> script = {}) : script_(std::move(script)) {
    using namespace varelune;
    discora::DialogsFactory factory;
    if (script_) {
      // The lambda holds its own shared_ptr, so the script outlives any dialogs the factory makes.
      auto shared = script_;
      factory = [shared] { return std::make_unique<ScriptedDialogs>(shared); };
    }
    // Without a script the factory stays empty.
    init(std::move(factory));
  }
  // The control gets the dialogs this factory makes (the real windows).
  explicit DiscoraHost(varelune::discora::DialogsFactory factory) { init(std::move(factory)); }
  // Disconnects with the cookie from init; the members, control included, are released only after
  // this body has run.
  ~DiscoraHost() {
    varelune::com::disconnectSink(control_.get(), varelune::discora::DIID_DiscoraEvents, cookie_);
  }

 private:
  void init(varelune::discora::DialogsFactory factory) {
    using namespace varelune;
    discora::setDialogsFactory(std::move(factory));
    control_ = discora::Discora::create();
    // Clearing the factory keeps controls created later from getting these dialogs.
    discora::setDialogsFactory({});
    persist_ = control_.as<com::IPersistPropertyBag>();
    persist_->InitNew();
    sink_ = com::DispatchSink::create(
        discora::DIID_DiscoraEvents, [this](com::DispId id, const std::vector<com::Variant> &args) {
          // Events with other ids or argument counts are ignored.
          if (id == discora::dispid::ProtocolError && args.size() == 2) {
            errors.push_back({args[0].lVal(), args[1].bstrVal()});
          }
        });
    cookie_ = com::connectSink(control_.get(), discora::DIID_DiscoraEvents, sink_.get());
  }

 public:
  varelune::discora::_Discora *control() const { return control_.get(); }
  varelune::com::IPersistPropertyBag *persist() const { return persist_.get(); }
  // True when connectSink returned a non-zero cookie.
  bool connected() const { return cookie_ != 0; }

  varelune::com::CallResult get(varelune::com::DispId id,
                                std::vector<varelune::com::Variant> args = {}) {
    return varelune::com::getProperty(control_.get(), id, std::move(args));
  }
  varelune::com::CallResult put(varelune::com::DispId id, const varelune::com::Variant &value) {
    return varelune::com::putProperty(control_.get(), id, value);
  }
  varelune::com::CallResult call(varelune::com::DispId id,
                                 std::vector<varelune::com::Variant> args = {}) {
    return varelune::com::callMethod(control_.get(), id, std::move(args));
  }
  QString text(varelune::com::DispId id, std::vector<varelune::com::Variant> args = {}) {
    // Assumes the get returned a value; the call is not checked first.
    return get(id, std::move(args)).value.value().bstrVal();
  }
  qint32 number(varelune::com::DispId id, std::vector<varelune::com::Variant> args = {}) {
    return get(id, std::move(args)).value.value().lVal();
  }
  QString trackName(qint16 idx) { return text(varelune::discora::dispid::GetTrackName, {i2(idx)}); }
  qint32 lookup(const QString &toc) {
    // The DispatchCall result is returned as its integer, without checking the call's status.
    return call(varelune::discora::dispid::LookupMediaByToc, {bstr(toc)}).value.lVal();
  }

  static varelune::com::Variant bstr(const QString &text) {
    return varelune::com::Variant::bstr(text);
  }
  static varelune::com::Variant i2(qint16 value) { return varelune::com::Variant::i2(value); }
  static varelune::com::Variant i4(qint32 value) { return varelune::com::Variant::i4(value); }
  static varelune::com::Variant boolean(bool value) {
    return varelune::com::Variant::boolean(value);
  }

  // Filled by the sink in the order the control raised the events.
  std::vector<ProtocolErrorEvent> errors;

 private:
  std::shared_ptr<DialogScript> script_;
  varelune::com::ComPtr<varelune::discora::_Discora> control_;
  varelune::com::ComPtr<varelune::com::IPersistPropertyBag> persist_;
  varelune::com::ComPtr<varelune::com::DispatchSink> sink_;
  std::uint32_t cookie_ = 0;
};

}  // namespace testing_support
