package m.pk.spi;
public interface Service {}
