// Seeds for the annotation attributes, compiled with the other seeds (see
// Seeds.java). The RUNTIME annotations give the visible attributes, the
// CLASS ones the invisible attributes; TYPE_USE annotations give type
// annotations on a field type, a type argument (with a path), an array, a
// wildcard bound, a type parameter and its bound, a throws clause, and in
// the code on a local variable, a cast, instanceof, new, a resource and a
// catch parameter. Defaults holds a default of every element kind.
package seeds.layouts;

import java.io.IOException;
import java.io.StringReader;
import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

@Annotated.Visible("class")
@Annotated.Hidden(1)
public class Annotated<@Annotated.Typed T extends @Annotated.Typed Comparable<T>> {
    @Retention(RetentionPolicy.RUNTIME)
    public @interface Visible {
        String value() default "";
    }

    @Retention(RetentionPolicy.CLASS)
    public @interface Hidden {
        int value() default 0;
    }

    @Target({ElementType.TYPE_USE, ElementType.TYPE_PARAMETER})
    @Retention(RetentionPolicy.RUNTIME)
    public @interface Typed {
        int depth() default 0;
    }

    @Target(ElementType.TYPE_USE)
    public @interface TypedHidden {}

    @Retention(RetentionPolicy.RUNTIME)
    public @interface Defaults {
        boolean z() default true;
        byte b() default 1;
        char c() default 'c';
        short s() default 2;
        int i() default 3;
        long j() default 4L;
        float f() default 5.5f;
        double d() default 6.25;
        String text() default "seven";
        ElementType kind() default ElementType.FIELD;
        Class<?> type() default String.class;
        Visible nested() default @Visible("eight");
        int[] numbers() default {9, 10};
        String[] none() default {};
        Visible[] many() default {@Visible("a"), @Visible};
    }

    public record Pair(@Visible("left") @Typed int left, @Hidden(5) @TypedHidden List<@Typed String> right) {}

    @Visible("field")
    @Hidden(2)
    int count;

    @Typed(depth = 1) List<@Typed(depth = 2) String> names;
    Map<String, @Typed List<@TypedHidden ? extends @Typed Number>> nested;
    @Typed String @TypedHidden [] @Typed [] grid;

    @Defaults(z = false, text = "given", many = {})
    @Visible("method")
    @Hidden(3)
    <@Typed U extends @TypedHidden Number> int measure(@Visible("a") @Hidden(4) int a, @Typed String b, U unit)
            throws @Typed IllegalStateException {
        @Typed String local = b;
        Object o = unit;
        String cast = (@Typed String) (Object) local;
        if (o instanceof @TypedHidden Integer)
            a++;
        List<String> made = new @Typed ArrayList<>();
        try (@Typed StringReader reader = new StringReader(cast)) {
            a += reader.read();
        } catch (@Typed IOException e) {
            a--;
        }
        return a + made.size() + local.length();
    }
}
