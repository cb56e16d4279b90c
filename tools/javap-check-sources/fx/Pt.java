package fx;

import java.lang.annotation.*;
import java.util.*;

public record Pt<T>(@Comp("x") @TVR int x, List<@TVR T> items, @Deprecated String... names) implements java.io.Serializable {
    public Pt {
        if (x < 0) throw new IllegalArgumentException();
    }
    record Empty() {}
}

@Retention(RetentionPolicy.RUNTIME)
@Target({ElementType.RECORD_COMPONENT, ElementType.FIELD, ElementType.METHOD, ElementType.PARAMETER})
@interface Comp { String value(); }

@Retention(RetentionPolicy.RUNTIME)
@Target(ElementType.TYPE_USE)
@interface TVR {}
