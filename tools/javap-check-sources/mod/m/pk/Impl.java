package m.pk;
public class Impl implements m.pk.spi.Service {}
