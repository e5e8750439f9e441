/*
 * Joins the update library's parameter texts from codes, version and title. Only the title goes
 * through the KvList setter; the other values are inserted exactly as given.
 */
#include "update/UpdateTexts.h"

#include "Text/KvList.h"

namespace update {

std::string RegisterParams(std::string_view title) {
  return text::SetKvValue(kShowUpdateUi, "ProductName", title);
}

std::string UpgradeParams(std::string_view productCode, std::string_view officeCode) {
  return "mainProductID=" + std::string(productCode) + ";SWJG_DM=" + std::string(officeCode) + ";";
}

std::string ProductList(std::string_view productCode, std::string_view version) {
  return std::string(productCode) + "=V" + std::string(version);
}

}  // namespace update
