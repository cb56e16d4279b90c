package m.pk.internal;
public class Other implements m.pk.spi.Service {}
