#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace varelune::com {

// Named values a host keeps for a control in its form data.
struct IPropertyBag : IUnknown {
  static constexpr IID iid =
      makeGuid(0x31b6d044, 0x4878, 0x4e7d, 0xbc, 0x6d, 0xc4, 0x33, 0xd7, 0x6a, 0x95, 0x6c);
  // On entry the type of *value is the type wanted (VT_EMPTY: as stored);
  // E_INVALIDARG when the bag has no such value.
  virtual HRESULT Read(const QString &name, Variant *value) = 0;
  virtual HRESULT Write(const QString &name, const Variant &value) = 0;
};

// A control that keeps its properties in a property bag.
struct IPersistPropertyBag : IUnknown {
  static constexpr IID iid =
      makeGuid(0xc45517e2, 0x19b6, 0x4657, 0xb9, 0xa8, 0x27, 0x6b, 0xcc, 0x5a, 0xa0, 0xa1);
  virtual HRESULT GetClassID(CLSID *clsid) = 0;
  // A new control placed on a form: the properties take their defaults.
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag *bag) = 0;
  virtual HRESULT Save(IPropertyBag *bag, bool clearDirty, bool saveAllProperties) = 0;
  // S_OK when a property changed since the last save or load, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
};

// A bag in memory that keeps its values in the order they were first
// written, and can be kept as text (the host's form data).
class PropertyBag final : public IPropertyBag {
 public:
  static ComPtr<PropertyBag> create();
  // The text form of toText(); an empty bag for text it cannot read.
  static ComPtr<PropertyBag> fromText(const QString &text);

  HRESULT QueryInterface(const IID &iid, void **object) override;
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override;
  HRESULT Read(const QString &name, Variant *value) override;
  HRESULT Write(const QString &name, const Variant &value) override;

  bool contains(const QString &name) const;
  Variant value(const QString &name) const;
  QStringList names() const;
  void clear() { values_.clear(); }
  // Names in the order Read and Write were called, for hosts that check it.
  const QStringList &readLog() const { return readLog_; }
  const QStringList &writeLog() const { return writeLog_; }

  // One line per value: name, TAB, type (I2, I4, BOOL, BSTR), TAB, value
  // with backslash, TAB and line breaks escaped.
  QString toText() const;

 private:
  PropertyBag() = default;
  ~PropertyBag() = default;
  int indexOf(const QString &name) const;
  RefCount refs_;
  QList<QPair<QString, Variant>> values_;
  QStringList readLog_;
  QStringList writeLog_;
};

}  // namespace varelune::com
