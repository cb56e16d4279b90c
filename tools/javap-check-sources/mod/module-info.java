@Deprecated(since = "1")
open module fx.mod {
    requires transitive java.logging;
    requires static java.sql;
    requires java.desktop;
    exports m.pk;
    exports m.pk.internal to java.base, java.sql;
    uses m.pk.spi.Service;
    provides m.pk.spi.Service with m.pk.Impl, m.pk.internal.Other;
}
