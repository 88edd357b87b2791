// The German sentences for failed file and system operations.

#include <cerrno>
#include <string>

#include "core/files/Files.h"

namespace textorra::files {

namespace {

// The sentence for an errno value; none for values without one of their own.
const char* errnoReason(int value) {
  // Several names can share one number, and a repeated case value doesn't compile: on Linux
  // EWOULDBLOCK is EAGAIN and EOPNOTSUPP is ENOTSUP, so those are covered already.
  switch (value) {
    case ENOENT:
      return "Die Datei oder ihr Ordner fehlt.";
    case EACCES:
    case EPERM:
      return "Keine Berechtigung.";
    case ENOSPC:
      return "Kein Speicherplatz mehr frei.";
    case EDQUOT:
      return "Das Speicherkontingent ist erschöpft.";
    case EROFS:
      return "Der Datenträger ist schreibgeschützt.";
    case EIO:
      return "Ein Lese- oder Schreibfehler des Datenträgers.";
    // Comes from system calls and also from readAll, which reports a folder with this errno
    // instead of a ReadRefusal.
    case EISDIR:
      return "Das ist ein Ordner, keine Datei.";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Ordner.";
    case ELOOP:
      return "Zu viele symbolische Verknüpfungen hintereinander.";
    case ENAMETOOLONG:
      return "Der Name oder der Pfad ist zu lang.";
    case EEXIST:
      return "Dort gibt es schon eine Datei.";
    case ENOTEMPTY:
      return "Der Ordner ist nicht leer.";
    case EMFILE:
    case ENFILE:
      return "Zu viele Dateien sind gleichzeitig geöffnet.";
    case ENOMEM:
      return "Zu wenig Arbeitsspeicher.";
    case EFBIG:
      return "Die Datei ist zu groß.";
    case EBUSY:
    case ETXTBSY:
      return "Die Datei wird gerade benutzt.";
    case EXDEV:
      return "Die Datei liegt auf einem anderen Datenträger.";
    case ENXIO:
    case ENODEV:
      return "Das Gerät ist nicht verfügbar.";
    // These arise mostly with network file systems, for example ESTALE when an NFS server no
    // longer knows the file.
    case ESTALE:
    case ENOTCONN:
    case ENOLINK:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return "Das Netzlaufwerk ist nicht erreichbar.";
    case ETIMEDOUT:
      return "Der Datenträger hat nicht rechtzeitig geantwortet.";
    case EAGAIN:
    case EINTR:
      return "Die Datei war gerade nicht verfügbar. Versuch es noch einmal.";
    case EINVAL:
    case ENOTSUP:
      return "Der Datenträger erlaubt diesen Vorgang nicht.";
    case ECANCELED:
      return "Der Vorgang wurde abgebrochen.";
    // Null tells failureReason to use its general sentence.
    default:
      return nullptr;
  }
}

}  // namespace

// Expects a real failure: a code with value 0 has no sentence of its own and would be described as
// an unexpected error.
std::string failureReason(const std::error_code& error) {
  if (error == ReadRefusal::notARegularFile) {
    return "Das ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät).";
  }
  // The same sentence as for EFBIG, but this one means the caller's limit in readAll was exceeded,
  // not a limit of the system.
  if (error == ReadRefusal::tooLarge) {
    return "Die Datei ist zu groß.";
  }
  // A number means an errno only in these two categories. One from another category could equal an
  // unrelated errno and get the wrong sentence, so it falls through to the general one.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    if (const char* reason = errnoReason(error.value())) {
      return reason;
    }
  }
  return "Das System hat den Vorgang mit einem unerwarteten Fehler abgebrochen.";
}

}  // namespace textorra::files
