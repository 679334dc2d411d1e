import { useRef, useState } from "react";
import { ImageUp, Trash2 } from "lucide-react";
import { IMAGE_TYPES, uploadImage } from "../../api/media";
import type { PendingImage } from "../../api/types";
import { Button } from "../../components/Button";
import { FieldMessage, Label } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { errorMessage } from "../../components/errorMessage";

interface LogoFieldProps {
  restaurantId: string;
  url: string | null;
  disabled: boolean;
  onUploaded(image: PendingImage): void;
  onCleared(): void;
}

/** The store's logo: uploads at once, and belongs to the store only when the section is saved. */
export function LogoField({ restaurantId, url, disabled, onUploaded, onCleared }: LogoFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [brokenUrl, setBrokenUrl] = useState<string | null>(null);
  const shownUrl = url && url !== brokenUrl ? url : null;
  const title = disabled ? "Clique em Editar para alterar a foto" : url ? "Trocar foto" : "Adicionar foto";

  const pick = async (file: File | undefined) => {
    if (!file) return;
    setUploading(true);
    setError(null);
    try {
      onUploaded(await uploadImage(restaurantId, "logo", file));
    } catch (failure) {
      setError(errorMessage(failure, "Falha no upload."));
    } finally {
      setUploading(false);
      if (input.current) input.current.value = "";
    }
  };

  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor="about-logo">Foto / logo da loja</Label>
      <div className="flex items-center gap-3">
        <button
          type="button"
          title={title}
          aria-label={title}
          disabled={disabled || uploading}
          onClick={() => input.current?.click()}
          className="flex size-20 items-center justify-center overflow-hidden rounded-lg border border-slate-200 bg-slate-50"
        >
          {shownUrl ? (
            <img
              src={shownUrl}
              alt=""
              className="size-full object-cover"
              onError={() => setBrokenUrl(shownUrl)}
            />
          ) : (
            <ImageUp className="size-6 text-slate-400" />
          )}
        </button>
        <input
          ref={input}
          id="about-logo"
          type="file"
          accept={IMAGE_TYPES.join(",")}
          className="sr-only"
          disabled={disabled || uploading}
          onChange={(event) => void pick(event.target.files?.[0])}
        />
        {uploading && <Spinner />}
        {url && (
          <Button
            variant="ghost"
            size="sm"
            aria-label="Remover foto"
            title="Remover foto"
            disabled={disabled || uploading}
            onClick={onCleared}
          >
            <Trash2 />
          </Button>
        )}
      </div>
      <FieldMessage>{error}</FieldMessage>
    </div>
  );
}
