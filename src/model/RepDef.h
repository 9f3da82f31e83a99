#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Controls.h"
#include "engine/QuickRep.h"
#include "model/RecordBlocks.h"

namespace kolvex {

// The library's report: the engine's report with a record store for one
// document's detail data and the directory through which the host addresses
// bands and fields by number.
class TQRep : public TQuickRep {
 public:
  explicit TQRep(TComponent* owner = nullptr) : TQRep(ReportDefaults{}, owner) {}
  explicit TQRep(const ReportDefaults& defaults, TComponent* owner = nullptr);
  ~TQRep() override;

  // Record store (byte format: band, count, then entries of item, length
  // high, length low, bytes). Capacidad is the blocks' size together;
  // Longitud and Posicion count committed bytes across them.
  int32_t Capacidad = 0;
  int32_t Longitud = 0;
  int32_t Posicion = 0;
  uint8_t BandaRegistro = 0;
  uint8_t UltimoItem = 0;
  uint8_t ItemsRegistro = 0;
  int32_t LongRegistro = 0;
  RecordBlocks Datos;
  int32_t DetalleActual = -1;

  bool ItemExiste(int32_t band, int32_t item) const;
  bool EsDetalle(int32_t band, int32_t item, std::string_view value);
  int32_t SigBandaDetalle(int32_t from) const;
  void RepNecDatos(TComponent& sender, bool& moreData);
  void RepAntImp(TQuickRep& sender, bool& printReport);
  void SubDetNecDatos(TComponent& sender, bool& moreData);
  // At the end of a run: warns of the stored records that it never printed
  // (a sub-detail's records given before their master's, records of a
  // second detail band), how many and of which band.
  void RepDespImp(TQuickRep& sender);
  // Committed records from the read position on, per band index.
  void CuenteRegistrosPendientes(std::array<std::size_t, 256>& counts) const;
  int32_t IndiceBanda(const std::string& name) const;
  int32_t NumeroItems(int32_t band) const;
  int32_t IndiceItem(int32_t band, const char* name) const;
  int32_t InfoItem(int32_t band, int32_t item, char* name, char* format) const;
  void FijarValor(TQRPrintable& field, std::string_view value);
  void RevobineDatos();
  void InicieDatos();
  void LibereDatos();
  void NuevoRegistro();
  void ExpandaDatos(int32_t n);
  void ExtraeRegistro(TQRBand& band, int32_t index);
  void AlmaceneItem(int32_t band, int32_t item, const char* value);

  // Clears the store for the next document: rewinds, shrinks a block above
  // 8192 bytes back to 8192, drops every record.
  void LimpieDatos();
  // Installs RepAntImp, RepNecDatos and RepDespImp as the report's handlers.
  void InstaleEventos();
  TQRPrintable* Item(int32_t band, int32_t item) const;
};

}  // namespace kolvex
