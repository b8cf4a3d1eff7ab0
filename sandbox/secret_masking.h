// secret_masking.h - how the dashboard shows a request without its secrets: tokens, client
// secrets, codes and verifiers, signatures, passwords and keys masked wherever a request carries
// them (query, form, JSON or multipart body, Authorization-like headers), everything else as sent.
#pragma once

#include <string>

namespace onlineupload::sandbox {

// Masks the values of sensitive fields in a query or form text (token, secret, signature, code,
// verifier, password, key).
std::string MaskFormText(const std::string& text);
// Masks an Authorization-like header value: the scheme stays; a credential (Bearer, Basic, a
// bare token) is masked whole, a parameter list (OAuth 1.0a, Digest) each sensitive parameter.
std::string MaskHeaderValue(const std::string& name, const std::string& value);
// Masks the values of sensitive members at any depth of a JSON text, which may be cut short.
std::string MaskJsonText(const std::string& text);
// Masks the contents of the sensitive fields of a multipart/form-data text (which may be cut
// short) with that boundary; file parts stay as sent.
std::string MaskMultipartText(const std::string& text, const std::string& boundary);
// The start of a request body with the masking its Content-Type calls for (none: as sent).
std::string MaskBodyText(const std::string& text, const std::string& contentType);

}  // namespace onlineupload::sandbox
