#include "IpAddress.h"

#include <boost/asio/ip/address.hpp>

std::string CanonicalIpAddress(std::string_view AText)
{
    boost::system::error_code error;
    boost::asio::ip::address address = boost::asio::ip::make_address(AText, error);
    if (error)
        return {};
    if (address.is_v4())
        return address.to_string();
    boost::asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    v6.scope_id(0);
    return v6.to_string();
}
