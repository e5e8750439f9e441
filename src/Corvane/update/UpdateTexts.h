#pragma once
// The parameter texts the update thread gives the update library (ANSI). Pure code.
#include <string>
#include <string_view>

namespace update {

// Initialize: the library may show its own window.
inline constexpr std::string_view kShowUpdateUi = "ShowUpdateUI=1;";
// RegBackgroundUpdate: kShowUpdateUi with "ProductName" = the title (KvList-escaped).
std::string RegisterParams(std::string_view title);
// UpgradeOnline: "mainProductID=<product>;SWJG_DM=<tax-office code>;".
std::string UpgradeParams(std::string_view productCode, std::string_view officeCode);
// The product list: "<product>=V<version>".
std::string ProductList(std::string_view productCode, std::string_view version);

}  // namespace update
