#pragma once
// Fetching the catalogs of the configured servers, on the refresh job.

#include <stop_token>
#include <string>
#include <vector>

#include "server/catalog.h"

namespace ludorin {

// One server's "catalog.json", read; on failure the whole error chain.
ServerCatalog fetch_catalog(const std::string& server, std::stop_token stop = {});

// Every server in order, one after the other. Empty when a stop was
// requested before the last one answered: nobody takes the result then.
std::vector<ServerCatalog> fetch_catalogs(const std::vector<std::string>& servers, std::stop_token stop);

}  // namespace ludorin
