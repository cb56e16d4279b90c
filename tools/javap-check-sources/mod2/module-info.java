module fx.user {
    requires fx.mod;
    opens q;
    opens q.r to java.base;
    exports q;
}
